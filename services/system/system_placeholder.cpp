// placeholder until the program end lands
