(set-logic LIA)
(define-sort Color (Enum (Red Green)))
(synth-fun f ((c Color)) Bool)
(check-synth)
