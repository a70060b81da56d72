(set-logic LIA)
(define-fun g ((x Int)) Int
    (+ x 1)
)

(assert (forall ((a Int))
           (> (g a) a)))
(check-sat)
