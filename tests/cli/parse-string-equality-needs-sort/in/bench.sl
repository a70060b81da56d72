(set-logic SLIA)
(constraint (= "a" (str.++ "a" "")))
(check-synth)
