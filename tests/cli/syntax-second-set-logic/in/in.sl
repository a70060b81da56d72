(set-logic LIA)
(set-logic LIA)
(check-synth)
