// Keeps the SimAnchor layer's object library non-empty before its folders hold code.
