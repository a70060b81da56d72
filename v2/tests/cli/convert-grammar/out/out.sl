; Start is not the first non-terminal
(set-logic LIA)

(define-fun three () Int
    3)

(synth-fun f ((x Int) (y Int)) Int
    ((Start Int) (B Bool))
    (
        (Start Int (
            x
            (- 1)
            three
            (Variable Int)
            (Constant Int)
            (ite B Start Start)
        ))
        (B Bool (
            (<= Start Start)
        ))
    ))

(declare-var a Int)

(constraint (>= (f a a) a))

(check-synth)
