(set-logic LIA)

(define-sort Colors (Enum (red green )))

(define-sort Shades Colors)

(synth-fun f ((x Int)) Int
)

(declare-var c Shades)

(declare-var a Int)

(constraint 
(let ((y Colors (ite true c c)))
        (= (f a) (ite (= y Colors::red) 1 2))
    )
)

(check-synth)

