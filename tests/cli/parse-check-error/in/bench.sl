(set-logic LIA)
(declare-var x Int)
(define-fun f ((a Int)) Bool (+ a x))
(check-synth)
