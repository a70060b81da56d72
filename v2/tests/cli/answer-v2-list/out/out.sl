(define-fun f ((x Int) (y Int)) Int
    (ite (<= y x) -3 (- x 2)))
(define-fun g ((s String)) Int
    (+ (str.to.int s) (str.len (int.to.str -12))))
(define-fun h ((r Real)) Real
    (* r -2.5))
