// placeholder until the course selection lands
