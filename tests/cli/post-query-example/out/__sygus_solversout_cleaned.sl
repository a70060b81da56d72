(define-fun f ((x Int)) Int (+ x 1))

