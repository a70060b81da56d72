(set-logic SLIA)
(declare-var s String)
(constraint (= "a" (str.++ s "")))
(check-synth)
