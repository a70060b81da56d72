(define-fun f ((x Int)) Int
    -1)
