(set-logic BV)
(constraint (= (bvadd #x00000000000000000 #x00000000000000001) #x00000000000000001))
(check-synth)
