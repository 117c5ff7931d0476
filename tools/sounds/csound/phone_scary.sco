; The caller: two slow breaths right at the mouthpiece, a moment's quiet, the line (its voice comes
; in at 2.2 s and is over by 4.7 s), then a breath in, a growl and more breathing, which the hang-up
; cuts off: it comes at half the clip, 5 s.
i "Breath" 0    0.9  -8  1 0   0   0
i "Breath" 0.9  0.8  -9  0 0.1 0.3 95
i "Breath" 5.0  0.7  -10 1 0   0   0
i "Breath" 5.7  1.4  -9  0 0.2 0.4 85
i "Growl"  5.8  1.6  -14 70
i "Breath" 7.4  1.0  -10 1 0   0   0
i "Breath" 8.4  1.6  -9  0 0.2 0.3 85
