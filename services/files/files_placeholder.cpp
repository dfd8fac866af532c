// placeholder until the directory search lands
