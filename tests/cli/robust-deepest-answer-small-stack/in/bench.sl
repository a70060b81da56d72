(set-logic LIA)
(synth-fun f ((x Int) (y Int)) Int
    ((Start Int (x y (+ Start Start)))))
(declare-var a Int)
(declare-var b Int)
(constraint (>= (f a b) a))
(check-synth)
