(set-logic LIA)
(define-fun f ((a Int)) Int
    (let ((p 2)(q a))
        (+ q p)
    )
)

(assert (forall ((a Int))
           (> (f a) a)))
(check-sat)
