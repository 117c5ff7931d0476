; Caught: the heaviest hit of the game, a scrape torn across it and brass falling away in the room.
i "Room"     0     4.2  0.88 5500
i "SubHit"   0     3.0  -2   120  28  1.0
i "Brass"    0     2.6  -9   65.4   0.01  2.0 3200 0.45
i "Brass"    0     2.6  -11  69.3   0.01  2.0 3200 0.55
i "Brass"    0     2.4  -12  98.0   0.01  1.8 3400 0.5
i "Strings"  0     2.4  -13  1108.7 0.01  1.9 10000 0.3
i "Strings"  0     2.4  -13  1174.7 0.01  1.9 10000 0.7
i "Scrape"   0.05  2.6  -7   260    0.03  2.0 0.55 0.5
