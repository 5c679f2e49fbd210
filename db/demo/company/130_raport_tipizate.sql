-- Demo reports: invoices in lei and in foreign currency, their variants
-- (types that start with FACT), one report the service does not render and
-- one inactive report.
INSERT INTO raport_tipizate (tipizat, den_raport, r_java_service, da_nu_valuta, da_nu_r_java_service, discontinued) VALUES
    ('FACT',     'Factura fiscala',                'FacturaFiscala',        false, true,  false),
    ('FACT',     'Factura cu anexa',               'FacturaAnexa',          false, true,  false),
    ('FACT',     'Factura in valuta',              'FacturaValuta',         true,  true,  false),
    ('FACTAV',   'Factura de avans',               'FacturaAvans',          false, true,  false),
    ('fact_ext', 'Factura externa',                'FacturaExterna',        false, true,  false),
    ('FACT',     'Factura (format vechi)',         'FacturaVeche',          false, true,  true),
    ('FACT',     'Factura tiparita local',         NULL,                    false, false, false),
    ('AVZ',      'Aviz de insotire a marfii',      'AvizInsotire',          false, true,  false),
    ('FOAIE',    'Foaie de parcurs',               'FoaieParcurs',          false, true,  false);
