(set-logic lia)
(check-synth)
