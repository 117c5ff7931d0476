; 30 s (16 bars at 128 beats a minute) and 3 s of tail, which is folded over the start.
i "Hall"       0 33 0.8 6000
i "ChaseTheme" 0 30
