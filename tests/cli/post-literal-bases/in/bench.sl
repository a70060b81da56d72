(set-logic BV)
(synth-fun f ((x (BitVec 8))) (BitVec 8) ((Start (BitVec 8) ((bvand Start Start) x #b11111111 #x00))))
(constraint (= (f #x0F) #x0F))
(check-synth)
