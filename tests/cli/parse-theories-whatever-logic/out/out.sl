(set-logic LIA)

(declare-var x Int)

(constraint 
(= (bvadd #x0f #x01) #x10)
)

(constraint 
(>= (str.len "abc") x)
)

(constraint 
(< (to_real x) 2.5)
)

(check-synth)

