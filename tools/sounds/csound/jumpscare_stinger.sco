; The lights go out: everything at once, a scream of strings over brass and a sub hit, dying into the room.
i "Room"     0     4.6  0.86 6000
i "SubHit"   0     3.2  -3   110  32  0.9
i "Strings"  0     2.6  -12  1046.5 0.012 2.2 9000 0.2
i "Strings"  0     2.6  -12  1108.7 0.012 2.2 9000 0.8
i "Strings"  0     2.4  -13  1480.0 0.015 2.0 9000 0.4
i "Strings"  0     2.4  -13  1568.0 0.015 2.0 9000 0.6
i "Brass"    0     2.2  -10  65.4   0.02  1.8 2600 0.5
i "Brass"    0     2.2  -12  69.3   0.02  1.8 2600 0.4
i "Brass"    0     2.0  -13  92.5   0.02  1.6 3000 0.6
i "Scrape"   0.01  2.8  -8   310    0.02  2.2 0.7  0.3
