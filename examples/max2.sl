; The larger of two integers, built from a small grammar.
(set-logic LIA)

(synth-fun max2 ((x Int) (y Int)) Int
    ((Start Int (x y 0 1
                 (+ Start Start)
                 (ite StartBool Start Start)))
     (StartBool Bool ((<= Start Start)
                      (and StartBool StartBool)
                      (not StartBool)))))

(declare-var a Int)
(declare-var b Int)

(constraint (>= (max2 a b) a))
(constraint (>= (max2 a b) b))
(constraint (or (= a (max2 a b)) (= b (max2 a b))))

(check-synth)
