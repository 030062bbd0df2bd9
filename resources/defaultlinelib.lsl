# Line styles of the editor (format: engine/LIBRARIES.md).
KVZLIB LINES 1

ENTRY 8 Контур подвала
  PEN 0 1.5 3 0.8 0.6 0.8
  MARK TICK 6 1 3
END

ENTRY 22 Выделение в истории
  PEN 0.6 1 1.5 1
  PEN -0.6 1 1.5 1
END

ENTRY 27 Условная стена со штриховкой
  PEN 0 1.5
  MARK TICK 1.5 1.2 0.75
END

ENTRY 101 Условная или неполная стена
  PEN 0 2 4 1.2
END

ENTRY 124 Размерная линия
  PEN 0 1
  HEAD SLASH 2.5
  TAIL SLASH 2.5
END

ENTRY 142 Направление со стрелкой
  PEN 0 1
  HEAD ARROW 3
END

ENTRY 143 Выносная линия
  PEN 0 1
  HEAD DOT 1.2
END

ENTRY 10000 Направление операции
  PEN 0 1 2 1
  MARK OPENARROW 8 1.8 5
  HEAD OPENARROW 2.5
END

ENTRY 877215 Ворота, подъемная дверь
  PEN 0 1 1 0.6
  MARK CROSS 3 1.4 1.5
END
