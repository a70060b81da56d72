(set-options ((seed "a b")))
(check-synth)
