(set-logic LIA)
(define-fun f ((x Int)) Nat x)
(check-synth)
