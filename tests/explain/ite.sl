; Two functions with grammars: Start reaches B through ite, B reaches Start through <=.
(set-logic LIA)
(synth-fun f ((x Int) (y Int)) Int
  ((Start Int (x y 0 1 (+ Start Start) (ite B Start Start)))
   (B Bool ((<= Start Start) (and B B)))))
(synth-fun g ((x Int)) Int
  ((Start Int (x (+ Start Start) Inner))
   (Inner Int (1 (* Start Start)))))
(declare-var a Int)
(declare-var b Int)
(constraint (>= (f a b) a))
(constraint (>= (g a) a))
(check-synth)
