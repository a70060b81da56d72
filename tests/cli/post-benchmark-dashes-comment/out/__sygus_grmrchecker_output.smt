(set-logic LIA)
(define-fun f ((x Int)) Int
    (+ x 1)
)

(assert (forall ((a Int))
           (> (f a) a)))
(check-sat)
