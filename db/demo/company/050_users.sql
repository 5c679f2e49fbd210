INSERT INTO functie (functie, den_functie) VALUES
    ('ADMIN', 'Administrator'), ('GESTIONAR', 'Gestionar'), ('CONTABIL', 'Contabil');

INSERT INTO magazie (magazie, den_magazie, eu_punct_lucru, da_nu_magazie_rezervare) VALUES
    ('MC', 'Magazie centrala', 'SEDIU', false),
    ('MD1', 'Depozit 1', 'DEPOZIT1', false)
ON CONFLICT (magazie) DO NOTHING;

INSERT INTO rol_win (rol_win, rol_win_den) VALUES
    ('ADMIN', 'Administrare'), ('VANZARI', 'Vanzari');

INSERT INTO drept_op (operator, aplicatie, da_nu_scriere) VALUES
    ('KWR', 'System', true), ('KWR', 'Vanzari', true), ('KWR', 'Gestiune', true),
    ('ANA', 'System', false), ('ANA', 'Vanzari', true);

UPDATE emitent SET functie = 'ADMIN' WHERE emitent = 'KWR';
UPDATE emitent SET functie = 'CONTABIL' WHERE emitent = 'ANA';

-- Menus of two other applications of the suite, for the menu rights editor.
INSERT INTO menukwr (aplicatie, menukwr, aplicatie_sup, menukwr_sup, scv) VALUES
    ('Vanzari', 'Facturi', NULL, NULL, 1),
    ('Vanzari', 'Facturi client', 'Vanzari', 'Facturi', 1),
    ('Vanzari', 'Facturi proforma', 'Vanzari', 'Facturi', 2),
    ('Vanzari', 'Rapoarte', NULL, NULL, 2),
    ('Vanzari', 'Vanzari pe client', 'Vanzari', 'Rapoarte', 1),
    ('Vanzari', 'Vanzari pe articol', 'Vanzari', 'Rapoarte', 1),
    ('Gestiune', 'Documente', NULL, NULL, 1),
    ('Gestiune', 'NIR', 'Gestiune', 'Documente', 1),
    ('Gestiune', 'Bon de transfer', 'Gestiune', 'Documente', 2),
    ('Gestiune', 'Stocuri', NULL, NULL, 2),
    ('Gestiune', 'Rapoarte', NULL, NULL, 3),
    ('Gestiune', 'Fisa magazie', 'Gestiune', 'Rapoarte', 1);

INSERT INTO emitent_menukwr (emitent, aplicatie, menukwr) VALUES
    ('KWR', 'Vanzari', 'Facturi'), ('KWR', 'Vanzari', 'Facturi client'),
    ('ANA', 'Vanzari', 'Rapoarte'), ('ANA', 'Vanzari', 'Vanzari pe client'),
    ('ANA', 'Vanzari', 'Vanzari pe articol');
