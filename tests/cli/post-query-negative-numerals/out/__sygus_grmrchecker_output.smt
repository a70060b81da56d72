(set-logic LIA)
(define-fun lowest () Int
    (- 3)
)

(define-fun f ((x Int)) Int
    (+ x (- 1))
)

(assert (forall ((a Int))
           (>= (f a) (+ a (- 2)))))
(assert (and (< lowest 0) (< (- 2.5) (- 0.5))))
(check-sat)
