; Start is not the first non-terminal
(set-logic LIA)
(set-options ((seed "12")))
(define-fun three () Int 3)
(synth-fun f ((x Int) (y Int)) Int
    ((B Bool ((<= Start Start) (= Unknown Start)))
     (Start Int (x -1 (three) (InputVariable Int) (Constant Int) (ite B Start Start)))))
(declare-var a Int)
(constraint (>= (f a a) a))
(check-synth)
