(set-logic LIA)
(define-sort Num Int)

(define-fun twice ((n Num)) Num
    (let ((m n)(k n))
        (+ m k)
    )
)

(define-fun f ((x Int)) Int
    (let ((y x))
        (+ y y)
    )
)

(assert (forall ((a Int)(p Bool))
           (let ((b (>= a 0))(c p))
    (=> (and b (or c (not c))) (>= (f a) (twice a)))
)))
(check-sat)
