(set-logic LIA)
(define-fun inv ((x Int)(y Int)) Bool
    (>= x 0)
)

(define-fun step ((n Int)) Int
    (ite (> n 0) n (- n))
)

(define-fun pre ((x Int)(y Int)) Bool
    (and (= x 0) (= y 0))
)

(define-fun trans ((x Int)(y Int)(x! Int)(y! Int)(n Int)) Bool
    (and (= x! (+ x (step n))) (= y! (let ((n (+ y 1)))
        n
    )))
)

(define-fun post ((x Int)(y Int)) Bool
    (>= x 0)
)

(assert (forall ((x Int)(y Int))
           (=> (pre x y) (inv x y))))
(assert (forall ((n Int)(x Int)(x! Int)(y Int)(y! Int))
           (=> (and (inv x y) (trans x y x! y! n)) (inv x! y!))))
(assert (forall ((x Int)(y Int))
           (=> (inv x y) (post x y))))
(check-sat)
