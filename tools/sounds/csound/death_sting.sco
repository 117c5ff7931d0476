; The death screen: a backwards swell into a boom, then brass sliding down in a long tail.
i "Room"     0     5.0  0.9  4500
i "Swell"    0     0.6  -7   900  1.6
i "SubHit"   0.6   3.6  -3   95   26  1.4
i "Brass"    0.6   3.4  -10  73.4   0.02  2.8 2400 0.4
i "Brass"    0.6   3.4  -11  110.0  0.02  2.8 2400 0.6
i "Brass"    0.6   3.2  -12  87.3   0.02  2.6 2400 0.5
i "Strings"  0.6   3.2  -14  311.1  0.02  2.8 5000 0.5
i "Scrape"   0.6   2.7  -12  140    0.1   2.2 0.5  0.5
