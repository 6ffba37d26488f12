// Keeps the LogicAnchor layer's object library non-empty before its folders hold code.
