; It has seen you: a short swell sucked in backwards, then high strings stabbing over a brass cluster.
i "Room"     0     3.2  0.82 7000
i "Swell"    0     0.45 -6   1800 1.5
i "SubHit"   0.45  1.8  -5   90   36  0.5
i "Strings"  0.45  1.6  -12  587.3  0.008 1.3 10000 0.3
i "Strings"  0.45  1.6  -12  622.3  0.008 1.3 10000 0.7
i "Strings"  0.45  1.5  -13  830.6  0.008 1.2 10000 0.5
i "Strings"  0.45  1.5  -13  880.0  0.008 1.2 10000 0.4
i "Brass"    0.45  1.4  -11  73.4   0.015 1.1 3000 0.5
i "Brass"    0.45  1.4  -13  77.8   0.015 1.1 3000 0.6
