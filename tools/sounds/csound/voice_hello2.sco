; The line goes dead: a sharp breath in, held, and let out shaking.
i "Breath" 0    0.35 -6  1 0.3 0   0
i "Breath" 0.6  0.9  -10 0 0.9 0.2 190
