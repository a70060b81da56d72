(set-logic LIA)
(declare-var x Int)
(check-synth)
