; The door drawn slowly open: the latch, then a long creak that rises with the swing and groans to a stop.
i "Room"   0    3.4  0.7 5000
i "Latch"  0.02 0.3  -6
i "Latch"  0.09 0.3  -9
i "Creak"  0.25 2.2  -4  28 140 45
i "Swoosh" 0.6  1.6  -26
