; It is near: a low scrape and a backwards swell drawing breath, then a dull low cluster.
i "Room"     0     3.2  0.85 5000
i "Swell"    0     0.8  -9   420  1.41
i "Scrape"   0     1.2  -12  180  0.6  0.5 0.85 0.4
i "Brass"    0.8   2.0  -10  55.0   0.03  1.6 1400 0.45
i "Brass"    0.8   2.0  -12  58.3   0.03  1.6 1400 0.55
i "Strings"  0.8   2.0  -15  164.8  0.05  1.6 3000 0.5
i "SubHit"   0.8   2.2  -6   70   30  0.9
