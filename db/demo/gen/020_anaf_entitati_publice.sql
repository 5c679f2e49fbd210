-- Demo public entities: one matches a demo partner's bare code, one a code
-- that a demo partner carries with the "RO" prefix (so it stays unmatched).
INSERT INTO anaf_entitati_publice (cif, denumire, data_publicare) VALUES
    ('18547290', 'Beta Construct SA',          DATE '2025-01-31'),
    ('14399840', 'Alfa Distributie SRL',       DATE '2025-01-31'),
    ('4267230',  'Primaria Demo',              DATE '2025-01-31')
ON CONFLICT (cif) DO NOTHING;
