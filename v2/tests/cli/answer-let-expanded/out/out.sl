(define-fun f ((x Int) (y Int)) Int
    (+ (* (+ x 1) (+ x 1)) (+ x 1) y))
