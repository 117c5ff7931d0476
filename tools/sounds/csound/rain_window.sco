; 21 s, of which the last second is folded over the start to make the loop.
i "Wash"   0 21 -16
i "Drops"  0 21 -12 26 0.2
i "Drops"  0 21 -12 22 0.8
i "Drops"  0 21 -18 60 0.5
i "Gutter" 0 21 -14 1.6
