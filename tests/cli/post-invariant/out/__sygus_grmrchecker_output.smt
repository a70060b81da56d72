(set-logic LIA)
(define-fun inv ((x Int)) Bool
    (>= x 0)
)

(define-fun pre ((x Int)) Bool
    (= x 0)
)

(define-fun trans ((x Int)(x! Int)) Bool
    (= x! (+ x 1))
)

(define-fun post ((x Int)) Bool
    (>= x 0)
)

(assert (forall ((x Int))
           (=> (pre x) (inv x))))
(assert (forall ((x Int)(x! Int))
           (=> (and (inv x) (trans x x!)) (inv x!))))
(assert (forall ((x Int))
           (=> (inv x) (post x))))
(check-sat)
