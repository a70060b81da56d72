(set-logic LIA)

(declare-var x Int)

(constraint 
(= x 1)
)

(check-synth)

