(define-fun f ((x Int)) Int
    (let ((z (+ x 1))) (* z z)))
(define-fun g ((x Int)) Int
    (* (+ x 1) (+ x 1)))
(define-fun h ((x Int)) Int
    (+ (+ x 1) (+ x 1)))
