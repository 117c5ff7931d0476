; Out of reach: low strings easing from a cluster into an open fifth, quiet and long.
i "Room"     0     3.6  0.84 4000
i "Strings"  0     2.8  -16  110.0  0.6  1.4 1800 0.4
i "Strings"  0     1.2  -17  116.5  0.4  0.6 1800 0.6
i "Strings"  0.9   2.0  -17  164.8  0.5  1.3 2000 0.6
i "Strings"  0     2.8  -18  220.0  0.7  1.5 2200 0.5
