(declare-var a (BitVec 8))
(declare-var b (_ BitVec 8))
(declare-var c (Array (BitVec 4) (BitVec 1)))
