; Nothing to synthesize: a benchmark cut short.
(set-logic LIA)
(declare-var a Int)
(constraint (>= a a))
