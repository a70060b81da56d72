(set-logic LIA)

(define-sort Num Int)

(declare-var n Num)

(define-fun step ((x Int)) Int
    (let ((_let_0 Int (* -1 x))(_let_1 Int (let ((y Int (+ x 1)))
            y
        )))
        (+ _let_0 _let_1)
    )
)

(synth-fun f ((x Int)) Bool
)

(constraint 
(let ((m Num n)(n Bool (> n 0)))
        (= (f m) n)
    )
)

(check-synth)

