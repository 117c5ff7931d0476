; 64 s of music and 6 s of tail, which is folded over the start.
i "Hall"      0 70 0.9 5000
i "MenuTheme" 0 64
