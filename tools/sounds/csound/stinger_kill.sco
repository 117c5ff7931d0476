; Caught: the heaviest hit of the game under the creature's cry, felt at once in the sub-bass;
; brass and strings bloom a moment later, when the cry has been heard, a scrape is torn across
; them and everything falls away into a long tail in the room.
i "Room"     0     5.2  0.91 5000
i "SubHit"   0     3.0  -5   90   28  1.0
i "Brass"    0     3.4  -9   65.4   0.35  2.9 3200 0.45
i "Brass"    0     3.4  -11  69.3   0.35  2.9 3200 0.55
i "Brass"    0     3.2  -12  98.0   0.35  2.7 3400 0.5
i "Strings"  0.2  3.0  -13  1108.7 0.3   2.6 10000 0.3
i "Strings"  0.2  3.0  -13  1174.7 0.3   2.6 10000 0.7
i "Scrape"   0.5  2.6  -7   260    0.05  2.1 0.55 0.5
